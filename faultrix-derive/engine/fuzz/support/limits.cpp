// The memory limit every fuzzer starts with, so that an allocation
// explosion stops the run as a finding (libFuzzer reports the RSS, or the
// single allocation above the limit with the stack that asked for it)
// instead of slowing the run down until the machine runs out of memory.
// libFuzzer calls this before it reads its flags; the default goes first, so
// -rss_limit_mb on the command line still wins.
#include <new>

#define FX_STR2(x) #x
#define FX_STR(x) FX_STR2(x)

namespace {

char rss_limit[] = "-rss_limit_mb=" FX_STR(FX_FUZZ_RSS_LIMIT_MB);
// The arguments with the default added; kept for the whole run.
char** with_default = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  int n = *argc;
  if (n < 1) return 0;
  with_default = new char*[n + 2];
  with_default[0] = (*argv)[0];
  with_default[1] = rss_limit;
  for (int i = 1; i < n; ++i) with_default[i + 1] = (*argv)[i];
  with_default[n + 1] = nullptr;
  *argc = n + 1;
  *argv = with_default;
  return 0;
}
