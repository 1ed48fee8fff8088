// The printf directives of a language text. The editor hands its texts to a
// printf-style formatter with the arguments the default text asks for, so a
// text whose directives differ from its default's (a %s where a %d was)
// shows garbage or worse; --warnings compares the two.
#pragma once

#include <string>

struct TextDirectives {
  std::string kinds;    // one word per argument taken, blank-separated: "d", "ld", "s", "f", "p", "n", "*"
  std::string written;  // the directives as written, blank-separated ("%-5d %s"); empty when there are none
};

// The directives of text in order. "%%" is a percent sign and no directive.
// Each directive is described by the kind of argument it takes: "d" for the
// int conversions (d i u o x X c, also with h), "ld" with the length l, "s",
// "f" for e f g E G ("Lf" with L), "p", "n", and "*" for a width or precision
// taken from the arguments. An unknown or unfinished directive (a lone "%" at
// the end) stands as written, so only the same one matches it.
TextDirectives DirectivesOf(const char* text);
