// The C ABI of the `faultrix-expand` command-line tool: one source file in,
// the text to print out.
#pragma once

#include <cstddef>
#include <cstdint>

// Expands every item of the Rust source `source` whose derive names
// `Error`, as the proc-macro would. `file` names the source in
// diagnostics; `flags` are the host capabilities of the wire format
// (bridge/wire.h), as the proc-macro passes them.
//
// `*out` receives, for each item, its source text and then the generated
// code; `*err` the diagnostics in rustc's layout (a source that does not
// lex is one of them) and notes. Returns 0 when there was no diagnostic, 1
// when there was one, 2 when the tool itself failed (`*err` says why).
// Both buffers are released with faultrix_engine_free, and may be null
// when empty or when memory ran out. Never throws.
extern "C" int32_t faultrix_expand_source(const uint8_t* source, size_t source_len, const uint8_t* file,
                                          size_t file_len, uint32_t flags, uint8_t** out, size_t* out_len,
                                          uint8_t** err, size_t* err_len) noexcept;
