//! The `#[derive(Error)]` macro of the `faultrix` crate.
//!
//! Use it through `faultrix` (`use faultrix::Error;`), whose documentation
//! describes the attributes; this crate only carries the derive. All of the
//! derive's work happens in a C++ engine linked into this crate; this file
//! is the bridge to it: it flattens the input tokens into a buffer, makes one
//! call into the engine, and rebuilds the tokens the engine wrote.
//!
//! Buffer layout (all numbers little-endian u32):
//! - input header: magic, flags, span count, record count, text length;
//! - output header: magic, recipe count, record count, text length, then
//!   three words per recipe (kind, a, b);
//! - then five words per record (kind, flag, span, a, b) and the text bytes.
//!
//! Span id 0 is the call site and ids 1..=n index the spans collected from
//! the input; recipe i of the output defines id n + 1 + i from earlier ids.

extern crate proc_macro;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

const MAGIC: u32 = 0x4658_5731;
// Bit 0 (the host can join spans) stays clear: joining is unstable.
/// The compiler accepts the generic member access feature, so generated
/// `provide` methods compile.
const FLAG_CAN_PROVIDE: u32 = 1 << 1;

const KIND_IDENT: u32 = 0;
const KIND_PUNCT: u32 = 1;
const KIND_LITERAL: u32 = 2;
const KIND_GROUP_OPEN: u32 = 3;
const KIND_GROUP_CLOSE: u32 = 4;

const RECIPE_RESOLVED_AT: u32 = 0;
const RECIPE_JOIN: u32 = 1;

extern "C" {
    fn faultrix_engine_expand(input: *const u8, len: usize, out: *mut *mut u8, out_len: *mut usize) -> i32;
    fn faultrix_engine_free(out: *mut u8, out_len: usize);
}

#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let mut encoder = Encoder::default();
    encoder.walk(input);
    // Span joining needs an unstable API, so bit 0 is never set and
    // the engine takes its fallback.
    let flags = if cfg!(faultrix_can_provide) { FLAG_CAN_PROVIDE } else { 0 };
    let buffer = encoder.finish(flags);
    let output = call_engine(&buffer);
    decode(output.bytes(), encoder.spans)
}

/// Flattens a token stream into records, text and a span table.
#[derive(Default)]
struct Encoder {
    words: Vec<u32>,
    text: String,
    /// Index i holds span id i + 1.
    spans: Vec<Span>,
    records: u32,
}

impl Encoder {
    fn span(&mut self, span: Span) -> u32 {
        self.spans.push(span);
        u32::try_from(self.spans.len()).expect("faultrix: too many tokens in the input")
    }

    fn text(&mut self, text: &str) -> (u32, u32) {
        let offset = self.text.len();
        self.text.push_str(text);
        let offset = u32::try_from(offset).expect("faultrix: input text too large");
        (offset, text.len() as u32)
    }

    fn record(&mut self, kind: u32, flag: u32, span: u32, a: u32, b: u32) {
        self.words.extend_from_slice(&[kind, flag, span, a, b]);
        self.records += 1;
    }

    /// Walks the stream with an explicit stack, so deeply nested input
    /// costs heap, not the compiler thread's stack.
    fn walk(&mut self, input: TokenStream) {
        let mut stack = vec![input.into_iter()];
        while let Some(iter) = stack.last_mut() {
            let Some(tree) = iter.next() else {
                stack.pop();
                if !stack.is_empty() {
                    self.record(KIND_GROUP_CLOSE, 0, 0, 0, 0);
                }
                continue;
            };
            match tree {
                TokenTree::Ident(ident) => {
                    let (offset, len) = self.text(&ident.to_string());
                    let span = self.span(ident.span());
                    self.record(KIND_IDENT, 0, span, offset, len);
                }
                TokenTree::Punct(punct) => {
                    let mut buf = [0u8; 4];
                    let (offset, len) = self.text(punct.as_char().encode_utf8(&mut buf));
                    let joint = u32::from(punct.spacing() == Spacing::Joint);
                    let span = self.span(punct.span());
                    self.record(KIND_PUNCT, joint, span, offset, len);
                }
                TokenTree::Literal(literal) => {
                    let (offset, len) = self.text(&literal.to_string());
                    let span = self.span(literal.span());
                    self.record(KIND_LITERAL, 0, span, offset, len);
                }
                TokenTree::Group(group) => {
                    let delimiter = match group.delimiter() {
                        Delimiter::Parenthesis => 0,
                        Delimiter::Brace => 1,
                        Delimiter::Bracket => 2,
                        Delimiter::None => 3,
                    };
                    let span = self.span(group.span());
                    let open = self.span(group.span_open());
                    let close = self.span(group.span_close());
                    self.record(KIND_GROUP_OPEN, delimiter, span, open, close);
                    stack.push(group.stream().into_iter());
                }
            }
        }
    }

    fn finish(&self, flags: u32) -> Vec<u8> {
        let text_len = u32::try_from(self.text.len()).expect("faultrix: input text too large");
        let header = [MAGIC, flags, self.spans.len() as u32, self.records, text_len];
        let mut out = Vec::with_capacity(4 * (header.len() + self.words.len()) + self.text.len());
        for word in header.iter().chain(&self.words) {
            out.extend_from_slice(&word.to_le_bytes());
        }
        out.extend_from_slice(self.text.as_bytes());
        out
    }
}

/// Frees the engine's buffer however the caller leaves the scope.
struct EngineBuffer {
    ptr: *mut u8,
    len: usize,
}

impl EngineBuffer {
    fn bytes(&self) -> &[u8] {
        if self.ptr.is_null() || self.len == 0 {
            &[]
        } else {
            // SAFETY: the engine handed us `len` initialised bytes at `ptr`,
            // which stay valid until `faultrix_engine_free` runs in `drop`.
            unsafe { std::slice::from_raw_parts(self.ptr, self.len) }
        }
    }
}

impl Drop for EngineBuffer {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: `ptr`/`len` are exactly what the engine returned, and
            // this is the only place that frees them.
            unsafe { faultrix_engine_free(self.ptr, self.len) }
        }
    }
}

/// One call into the engine. A failure inside it (an internal error, never
/// a user mistake: those come back as compile errors) becomes a panic with
/// the engine's message, which rustc shows as the derive's failure. The
/// output is read in place and freed when the returned buffer drops.
fn call_engine(input: &[u8]) -> EngineBuffer {
    let mut buffer = EngineBuffer { ptr: std::ptr::null_mut(), len: 0 };
    // SAFETY: `input` is a live slice; the engine writes the two out
    // parameters and never keeps `input` past the call.
    let status = unsafe { faultrix_engine_expand(input.as_ptr(), input.len(), &mut buffer.ptr, &mut buffer.len) };
    if status != 0 {
        let message = String::from_utf8_lossy(buffer.bytes()).into_owned();
        drop(buffer);
        if message.is_empty() {
            panic!("faultrix engine: internal error (status {status}, no message)");
        }
        panic!("{message}");
    }
    buffer
}

/// Copies a run of `N`-word entries from the wire into native words, in one
/// copy: this file runs unoptimised inside rustc, where reading word by word
/// costs a bounds check and a few calls per word.
fn read_entries<const N: usize>(bytes: &[u8]) -> Vec<[u32; N]> {
    let count = bytes.len() / (4 * N);
    assert!(count * 4 * N == bytes.len(), "faultrix: entry run of a partial length");
    let mut entries: Vec<[u32; N]> = Vec::with_capacity(count);
    // SAFETY: `entries` has room for `count` entries, exactly `bytes.len()`
    // bytes; the two regions are distinct allocations; every bit pattern is
    // a valid `[u32; N]`, so all `count` entries are initialised after the
    // copy.
    unsafe {
        std::ptr::copy_nonoverlapping(bytes.as_ptr(), entries.as_mut_ptr().cast::<u8>(), bytes.len());
        entries.set_len(count);
    }
    if cfg!(target_endian = "big") {
        for entry in &mut entries {
            for word in entry {
                *word = u32::from_le(*word);
            }
        }
    }
    entries
}

fn malformed(what: &str) -> ! {
    panic!("faultrix engine: internal error: malformed output buffer: {what}")
}

/// Rebuilds the token stream the engine wrote. `input_spans` are the spans
/// collected while encoding, in id order from 1.
fn decode(bytes: &[u8], input_spans: Vec<Span>) -> TokenStream {
    let Some(header) = bytes.first_chunk::<16>() else {
        malformed("truncated buffer");
    };
    let word = |i: usize| u32::from_le_bytes([header[i], header[i + 1], header[i + 2], header[i + 3]]);
    if word(0) != MAGIC {
        malformed("bad magic");
    }
    let recipe_count = word(4) as usize;
    let record_count = word(8) as usize;
    let text_len = word(12) as usize;
    let recipes_end = recipe_count.checked_mul(12).and_then(|n| n.checked_add(16));
    let records_end = recipes_end.and_then(|n| n.checked_add(record_count.checked_mul(20)?));
    let (Some(recipes_end), Some(records_end)) = (recipes_end, records_end) else {
        malformed("length does not match the header");
    };
    if records_end.checked_add(text_len) != Some(bytes.len()) {
        malformed("length does not match the header");
    }
    let recipes: &[[u32; 3]] = &read_entries(&bytes[16..recipes_end]);
    let records: &[[u32; 5]] = &read_entries(&bytes[recipes_end..records_end]);
    let Ok(text) = std::str::from_utf8(&bytes[records_end..]) else {
        malformed("text is not UTF-8");
    };
    let text_bytes = text.as_bytes();

    let mut spans = Vec::with_capacity(1 + input_spans.len() + recipe_count);
    spans.push(Span::call_site());
    spans.extend(input_spans);
    // Hot loops below run unoptimised: `while` over a known count and plain
    // slice indexing cost no calls, where iterators and `Vec` methods do.
    let mut i = 0;
    while i < recipe_count {
        let [kind, a, b] = recipes[i];
        i += 1;
        let (a, b) = (a as usize, b as usize);
        if a >= spans.len() || b >= spans.len() {
            malformed("recipe refers to an unknown span");
        }
        let (a, b) = (spans[a], spans[b]);
        let span = match kind {
            RECIPE_RESOLVED_AT => a.resolved_at(b),
            // Joining spans is not available on a stable compiler and the
            // engine is told so; should a join arrive anyway, its first
            // span is the closest location there is.
            RECIPE_JOIN => a,
            _ => malformed("unknown recipe kind"),
        };
        spans.push(span);
    }
    let spans: &[Span] = &spans;
    let span_count = spans.len();

    // The trees of every open group, outermost first, in one vector sized
    // for the whole output: a group's trees are the tail from its start
    // index, drained into its stream when it closes.
    let mut trees: Vec<TokenTree> = Vec::with_capacity(record_count);
    // Open groups: delimiter, span and where their trees start.
    let mut open: Vec<(Delimiter, Span, usize)> = Vec::new();
    let mut i = 0;
    while i < record_count {
        let [kind, flag, span, a, b] = records[i];
        i += 1;
        let span = span as usize;
        if span >= span_count {
            malformed("record refers to an unknown span");
        }
        let span = spans[span];
        let (start, len) = (a as usize, b as usize);
        let tree = match kind {
            KIND_IDENT => {
                let Some(name) = text.get(start..start + len) else {
                    malformed("token text out of range");
                };
                if len >= 2 && text_bytes[start] == b'r' && text_bytes[start + 1] == b'#' {
                    TokenTree::Ident(Ident::new_raw(&name[2..], span))
                } else {
                    TokenTree::Ident(Ident::new(name, span))
                }
            }
            KIND_PUNCT => {
                // Punctuation is one ASCII character: one byte of text.
                if len != 1 || start >= text_len || text_bytes[start] >= 0x80 {
                    malformed("punctuation is not one character");
                }
                let spacing = if flag == 1 { Spacing::Joint } else { Spacing::Alone };
                let mut punct = Punct::new(text_bytes[start] as char, spacing);
                punct.set_span(span);
                TokenTree::Punct(punct)
            }
            KIND_LITERAL => {
                let Some(text) = text.get(start..start + len) else {
                    malformed("token text out of range");
                };
                let Ok(mut literal) = text.parse::<Literal>() else {
                    panic!("faultrix engine: internal error: invalid literal `{text}` in output");
                };
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            KIND_GROUP_OPEN => {
                let delimiter = match flag {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    _ => malformed("unknown delimiter"),
                };
                open.push((delimiter, span, trees.len()));
                continue;
            }
            KIND_GROUP_CLOSE => {
                let Some((delimiter, span, start)) = open.pop() else {
                    malformed("unbalanced group close");
                };
                let mut group = Group::new(delimiter, trees.drain(start..).collect());
                group.set_span(span);
                TokenTree::Group(group)
            }
            _ => malformed("unknown record kind"),
        };
        trees.push(tree);
    }
    if !open.is_empty() {
        malformed("unclosed group");
    }
    trees.into_iter().collect()
}
