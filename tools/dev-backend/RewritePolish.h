#pragma once

#include <QString>

namespace zq::devbackend {

// The local stand-in's "rewrite": a small, deterministic clean-up of the target text, so a
// polish request against the dev backend gives a visible, predictable change without any model.
// The rules run in this order:
//  1. Runs of spaces and tabs become one space; spaces and tabs at the end of a line go.
//  2. A short list of common misspellings is corrected, as whole words, in any letter case; a
//     capitalised misspelling gives a capitalised correction ("Teh" -> "The").
//  3. A lone lower-case "i" becomes "I" (also before an apostrophe: "i'm" -> "I'm").
//  4. A sentence end (".", "!" or "?") glued to an upper-case letter gets a space: "end.Next" ->
//     "end. Next". A lower-case letter after it is left alone, so "example.com" and "e.g." survive.
//  5. The first letter of the text, and the first letter after a sentence end followed by white
//     space, is capitalised.
//  6. When the text ends (ignoring trailing white space, which is kept) with a letter or a digit,
//     a full stop is added after it.
// White-space-only text comes back unchanged; so does text that already obeys every rule.
class RewritePolish {
 public:
  static QString apply(const QString& text);
};

}  // namespace zq::devbackend
