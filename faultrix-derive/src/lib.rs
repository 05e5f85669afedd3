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
//! the input; recipe i of the output defines id n + 1 + i from earlier ids
//! (`resolved_at`, a join, or the mixed-site span, which takes none).
//! An output record may also be text: whole trees at the call site written
//! as source, parsed with one `TokenStream::from_str` (which gives them the
//! call-site span) instead of being built token by token.
//!
//! Cargo builds proc-macros without optimisation, so this file runs at
//! opt-level 0 inside rustc for every derived type: each helper call, `Vec`
//! method and iterator step is a real call there. The hot paths therefore
//! move the records in one copy each way, read them with plain slice
//! indexing in `while` loops, and make one proc-macro call per token where
//! the API allows.

extern crate proc_macro;

use std::fmt::{self, Write as _};

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

const MAGIC: u32 = 0x4658_5731;
// Bit 0 (the host can join spans) stays clear: joining is unstable.
/// Generated `provide` methods compile. Always set: the engine writes them
/// as invocations of the runtime crate's macros, which expand to nothing
/// where the compiler lacks the request API.
const FLAG_CAN_PROVIDE: u32 = 1 << 1;

const KIND_IDENT: u32 = 0;
const KIND_PUNCT: u32 = 1;
const KIND_LITERAL: u32 = 2;
const KIND_GROUP_OPEN: u32 = 3;
const KIND_GROUP_CLOSE: u32 = 4;
const KIND_TEXT: u32 = 5;

/// The engine's status for running out of memory; its message, when it
/// could write one, names the item and its size.
const STATUS_OUT_OF_MEMORY: i32 = 3;

const RECIPE_RESOLVED_AT: u32 = 0;
const RECIPE_JOIN: u32 = 1;
const RECIPE_MIXED_SITE: u32 = 2;

const DELIMITER_PARENTHESIS: u32 = 0;
const DELIMITER_BRACE: u32 = 1;
const DELIMITER_BRACKET: u32 = 2;
const DELIMITER_NONE: u32 = 3;

// Words per entry. The input header has as many words as a record, so the
// encoder writes it as entry 0 of its records.
const INPUT_HEADER_WORDS: usize = 5;
const OUTPUT_HEADER_WORDS: usize = 4;
const RECORD_WORDS: usize = 5;
const RECIPE_WORDS: usize = 3;
const _: () = assert!(INPUT_HEADER_WORDS == RECORD_WORDS);

// Every constant above is checked against the engine's own (bridge/wire.h)
// by the engine's wire_test, which reads this file.

extern "C" {
    fn faultrix_engine_expand(input: *const u8, len: usize, out: *mut *mut u8, out_len: *mut usize) -> i32;
    fn faultrix_engine_free(out: *mut u8, out_len: usize);
}

#[proc_macro_derive(Error, attributes(backtrace, error, faultrix, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let mut encoder = Encoder::new();
    encoder.walk(input);
    // Span joining needs an unstable API, so bit 0 is never set and
    // the engine takes its fallback. `provide` is always written: through
    // the runtime's `provide_method!`, which expands to nothing where the
    // compiler lacks the request API.
    let flags = FLAG_CAN_PROVIDE;
    let (buffer, spans) = encoder.finish(flags);
    let output = call_engine(&buffer);
    decode(output.bytes(), spans)
}

/// Flattens a token stream into records, text and a span table.
struct Encoder {
    /// The buffer's words, five per entry: entry 0 is the header, which
    /// `finish` fills in, and the records follow.
    records: Vec<[u32; RECORD_WORDS]>,
    text: String,
    /// Span id i is `spans[i]`; id 0 is the call site.
    spans: Vec<Span>,
}

// Span ids, text offsets and lengths are cut to u32 with `as` as each token
// is encoded: `finish` checks the three totals once, which bounds every one
// of them, and a checked conversion per token would be a call per token in
// the unoptimised build rustc loads.
#[allow(clippy::cast_possible_truncation)]
impl Encoder {
    fn new() -> Encoder {
        Encoder { records: vec![[0; RECORD_WORDS]], text: String::new(), spans: vec![Span::call_site()] }
    }

    /// Appends a token's text (written in place: `to_string` would allocate
    /// a string per token) and returns its offset and length. Offsets and
    /// lengths are cut to u32 here; `finish` checks the total once, which
    /// bounds them all.
    fn text(&mut self, token: &dyn fmt::Display) -> (u32, u32) {
        let offset = self.text.len();
        // Writing into a String fails only when a `Display` impl does, and
        // those of the token types do not.
        let _ = write!(self.text, "{token}");
        (offset as u32, (self.text.len() - offset) as u32)
    }

    /// Adds a span to the table and returns its id (cut to u32 like text
    /// offsets, and checked once by `finish`).
    fn span(&mut self, span: Span) -> u32 {
        self.spans.push(span);
        (self.spans.len() - 1) as u32
    }

    /// Walks the stream with an explicit stack, so deeply nested input
    /// costs heap, not the compiler thread's stack.
    fn walk(&mut self, input: TokenStream) {
        let mut stack = vec![input.into_iter()];
        while let Some(iter) = stack.last_mut() {
            let Some(tree) = iter.next() else {
                stack.pop();
                if !stack.is_empty() {
                    self.records.push([KIND_GROUP_CLOSE, 0, 0, 0, 0]);
                }
                continue;
            };
            match tree {
                TokenTree::Ident(ident) => {
                    let (offset, len) = self.text(&ident);
                    let span = self.span(ident.span());
                    self.records.push([KIND_IDENT, 0, span, offset, len]);
                }
                TokenTree::Punct(punct) => {
                    // Punctuation is one ASCII character.
                    let offset = self.text.len() as u32;
                    self.text.push(punct.as_char());
                    let joint = u32::from(punct.spacing() == Spacing::Joint);
                    let span = self.span(punct.span());
                    self.records.push([KIND_PUNCT, joint, span, offset, 1]);
                }
                TokenTree::Literal(literal) => {
                    let (offset, len) = self.text(&literal);
                    let span = self.span(literal.span());
                    self.records.push([KIND_LITERAL, 0, span, offset, len]);
                }
                TokenTree::Group(group) => {
                    let delimiter = match group.delimiter() {
                        Delimiter::Parenthesis => DELIMITER_PARENTHESIS,
                        Delimiter::Brace => DELIMITER_BRACE,
                        Delimiter::Bracket => DELIMITER_BRACKET,
                        Delimiter::None => DELIMITER_NONE,
                    };
                    let span = self.span(group.span());
                    let open = self.span(group.span_open());
                    let close = self.span(group.span_close());
                    self.records.push([KIND_GROUP_OPEN, delimiter, span, open, close]);
                    stack.push(group.stream().into_iter());
                }
            }
        }
    }

    /// The input buffer, and the span table for decoding the output.
    fn finish(mut self, flags: u32) -> (Vec<u8>, Vec<Span>) {
        // Every span id, text offset and length is at most one of these
        // totals, so these checks cover the values cut to u32 on the way.
        let span_count = u32::try_from(self.spans.len() - 1).expect("faultrix: too many tokens in the input");
        let record_count =
            u32::try_from(self.records.len() - 1).expect("faultrix: too many tokens in the input");
        let text_len = u32::try_from(self.text.len()).expect("faultrix: input text too large");
        self.records[0] = [MAGIC, flags, span_count, record_count, text_len];
        let words = wire_bytes(&mut self.records);
        let mut out = Vec::with_capacity(words.len() + self.text.len());
        out.extend_from_slice(words);
        out.extend_from_slice(self.text.as_bytes());
        (out, self.spans)
    }
}

/// The wire form of native entries (little-endian words), viewed in place
/// rather than written out word by word: this file runs unoptimised.
fn wire_bytes<const N: usize>(entries: &mut [[u32; N]]) -> &[u8] {
    if cfg!(target_endian = "big") {
        for entry in entries.iter_mut() {
            for word in entry {
                *word = word.to_le();
            }
        }
    }
    // SAFETY: `[u32; N]` has no padding, so the entries are
    // `size_of_val(entries)` initialised bytes; `u8` needs no alignment; the
    // view borrows `entries` for as long as it lives.
    unsafe { std::slice::from_raw_parts(entries.as_ptr().cast::<u8>(), std::mem::size_of_val(entries)) }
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

/// One call into the engine. A failure inside it (running out of memory, or
/// an internal error; never a user mistake: those come back as compile
/// errors) becomes a panic with the engine's message, which rustc shows as
/// the derive's failure. The
/// output is read in place and freed when the returned buffer drops.
fn call_engine(input: &[u8]) -> EngineBuffer {
    let mut buffer = EngineBuffer { ptr: std::ptr::null_mut(), len: 0 };
    // SAFETY: `input` is a live slice; the engine writes the two out
    // parameters and never keeps `input` past the call.
    let status =
        unsafe { faultrix_engine_expand(input.as_ptr(), input.len(), &mut buffer.ptr, &mut buffer.len) };
    if status != 0 {
        let message = String::from_utf8_lossy(buffer.bytes()).into_owned();
        drop(buffer);
        let message = if !message.is_empty() {
            message
        } else if status == STATUS_OUT_OF_MEMORY {
            "faultrix engine: out of memory while expanding #[derive(Error)]".to_owned()
        } else {
            format!(
                "faultrix engine: internal error (status {status}, no message)\n\
                 This is a bug in faultrix; please report it with the item that triggered it."
            )
        };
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

/// Rebuilds the token stream the engine wrote. `spans` is the encoder's
/// span table, indexed by span id.
fn decode(bytes: &[u8], mut spans: Vec<Span>) -> TokenStream {
    const HEADER_BYTES: usize = OUTPUT_HEADER_WORDS * 4;
    let Some(header) = bytes.first_chunk::<HEADER_BYTES>() else {
        malformed("truncated buffer");
    };
    let word = |i: usize| u32::from_le_bytes([header[i], header[i + 1], header[i + 2], header[i + 3]]);
    if word(0) != MAGIC {
        malformed("bad magic");
    }
    let recipe_count = word(4) as usize;
    let record_count = word(8) as usize;
    let text_len = word(12) as usize;
    let recipes_end = recipe_count.checked_mul(RECIPE_WORDS * 4).and_then(|n| n.checked_add(HEADER_BYTES));
    let records_end = recipes_end.and_then(|n| n.checked_add(record_count.checked_mul(RECORD_WORDS * 4)?));
    let (Some(recipes_end), Some(records_end)) = (recipes_end, records_end) else {
        malformed("length does not match the header");
    };
    if records_end.checked_add(text_len) != Some(bytes.len()) {
        malformed("length does not match the header");
    }
    let recipes: &[[u32; RECIPE_WORDS]] = &read_entries(&bytes[HEADER_BYTES..recipes_end]);
    let records: &[[u32; RECORD_WORDS]] = &read_entries(&bytes[recipes_end..records_end]);
    let Ok(text) = std::str::from_utf8(&bytes[records_end..]) else {
        malformed("text is not UTF-8");
    };
    let text_bytes = text.as_bytes();

    add_recipe_spans(&mut spans, recipes);
    let spans: &[Span] = &spans;
    let span_count = spans.len();

    // The trees of every open group, outermost first, in one vector sized
    // for the whole output: a group's trees are the tail from its start
    // index, appended to its stream at a text record and when it closes.
    let mut trees: Vec<TokenTree> = Vec::with_capacity(record_count);
    // The innermost open level's stream so far: its text records' parses
    // and the trees before them, in order. Empty, without a call into the
    // compiler, until the level's first text record.
    let mut stream = TokenStream::new();
    // Open groups: delimiter, span, where their trees start, and the stream
    // of the level around them.
    let mut open: Vec<(Delimiter, Span, usize, TokenStream)> = Vec::new();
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
                let mut literal = literal(text);
                literal.set_span(span);
                TokenTree::Literal(literal)
            }
            KIND_GROUP_OPEN => {
                open.push((delimiter(flag), span, trees.len(), std::mem::take(&mut stream)));
                continue;
            }
            KIND_GROUP_CLOSE => {
                let Some((delimiter, span, tree_start, outer)) = open.pop() else {
                    malformed("unbalanced group close");
                };
                let inner = std::mem::replace(&mut stream, outer);
                let mut group = Group::new(delimiter, level(&mut trees, tree_start, inner));
                group.set_span(span);
                TokenTree::Group(group)
            }
            KIND_TEXT => {
                let Some(source) = text.get(start..start + len) else {
                    malformed("token text out of range");
                };
                text_record(source, &mut trees, open.last().map_or(0, |group| group.2), &mut stream);
                continue;
            }
            _ => malformed("unknown record kind"),
        };
        trees.push(tree);
    }
    if !open.is_empty() {
        malformed("unclosed group");
    }
    level(&mut trees, 0, stream)
}

fn delimiter(flag: u32) -> Delimiter {
    match flag {
        DELIMITER_PARENTHESIS => Delimiter::Parenthesis,
        DELIMITER_BRACE => Delimiter::Brace,
        DELIMITER_BRACKET => Delimiter::Bracket,
        DELIMITER_NONE => Delimiter::None,
        _ => malformed("unknown delimiter"),
    }
}

/// Adds a text record's trees to the level whose trees start at
/// `tree_start` and whose stream so far is `stream`: the trees before the
/// record are appended to the stream first, so that the level's pieces keep
/// their order. The compiler's parser gives parsed tokens the call-site
/// span, which is where a text record's trees sit. A level's first piece
/// that is text becomes its stream without a call into the compiler, and
/// what follows is appended to it in place.
fn text_record(source: &str, trees: &mut Vec<TokenTree>, tree_start: usize, stream: &mut TokenStream) {
    let Ok(parsed) = source.parse::<TokenStream>() else {
        malformed("text record does not parse");
    };
    if trees.len() > tree_start {
        stream.extend(trees.drain(tree_start..));
    }
    stream.extend(std::iter::once(parsed));
}

/// The stream of one level: `stream`, what its text records made, followed
/// by its trees from `tree_start`. A level without text records is one
/// call with its trees.
fn level(trees: &mut Vec<TokenTree>, tree_start: usize, mut stream: TokenStream) -> TokenStream {
    if trees.len() > tree_start {
        stream.extend(trees.drain(tree_start..));
    }
    stream
}

/// Appends the spans the engine's recipes make from earlier ones, each
/// taking the next id.
fn add_recipe_spans(spans: &mut Vec<Span>, recipes: &[[u32; RECIPE_WORDS]]) {
    let count = recipes.len();
    spans.reserve(count);
    // `while` over a known count and plain slice indexing cost no calls
    // unoptimised, where iterators and `Vec` methods do.
    let mut i = 0;
    while i < count {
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
            // Generated locals that user tokens must not see.
            RECIPE_MIXED_SITE => Span::mixed_site(),
            _ => malformed("unknown recipe kind"),
        };
        spans.push(span);
    }
}

/// The literal token with source text `text`. Parsing text goes through
/// the compiler's lexer (a call into the compiler); a decimal integer
/// without suffix or leading zero that fits in u64 is the same token as
/// `Literal::u64_unsuffixed` of its value, which writes back the same
/// digits and costs a tenth as much. (`Literal::string` was measured too:
/// it escapes through `Debug` formatting and costs as much as lexing.)
fn literal(text: &str) -> Literal {
    let bytes = text.as_bytes();
    let n = bytes.len();
    if (n <= 19 && matches!(bytes.first(), Some(b'1'..=b'9'))) || text == "0" {
        // 19 digits stay below u64::MAX, so the sum cannot overflow.
        let mut value = 0u64;
        let mut i = 0;
        while i < n && bytes[i].is_ascii_digit() {
            value = value * 10 + u64::from(bytes[i] - b'0');
            i += 1;
        }
        if i == n {
            return Literal::u64_unsuffixed(value);
        }
    }
    let Ok(literal) = text.parse::<Literal>() else {
        panic!("faultrix engine: internal error: invalid literal `{text}` in output");
    };
    literal
}

#[cfg(test)]
mod tests {
    use super::{read_entries, wire_bytes};

    #[test]
    fn entries_travel_as_little_endian_words_in_order() {
        let mut entries = [[0x0403_0201, 0x0807_0605, 0x0c0b_0a09], [0x100f_0e0d, 0x1413_1211, 0x1817_1615]];
        let bytes: Vec<u8> = (1..=24).collect();
        assert_eq!(wire_bytes(&mut entries), &bytes[..]);
        assert_eq!(read_entries::<3>(&bytes), entries);
        // A run that starts off a word boundary in its buffer reads the same.
        let mut shifted = vec![0xff];
        shifted.extend_from_slice(&bytes);
        assert_eq!(read_entries::<3>(&shifted[1..]), entries);
        assert!(read_entries::<5>(&[]).is_empty());
    }
}
