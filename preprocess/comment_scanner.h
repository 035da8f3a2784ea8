// The first stage of every translation: comments, directives and comment codes.
#pragma once

#include <string>

#include "preprocess/preprocessing.h"

namespace quorvane {

// Walks the text once, in text order: removes block comments; hands every
// line comment to the comment-code handler and removes it with its CR LF;
// replaces every directive line ("#" to the CR LF, which goes with it) by
// what the directive handler returns and reads that next; keeps every other
// "/". Only CR LF ends a line. Rewrites `text` in place.
//
// With diagnostics, the base map of their places holds the places of the
// text's bytes on entry and of the scanned text's on return, and every line
// that does what its author may not expect is reported.
void scanComments(std::string& text, Preprocessing& preprocessing);
// The same, writing into the memory of `spare` and leaving in it that of
// the text on entry: a translation passes one spare from stage to stage,
// so that each writes into memory the one before it is done with instead
// of into fresh pages.
void scanComments(std::string& text, Preprocessing& preprocessing, std::string& spare);

}  // namespace quorvane
