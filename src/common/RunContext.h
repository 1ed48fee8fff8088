// What a run hands to each compiler step: where its files are, the working
// text table that the language compiler fills, and the options that change
// how a step behaves. No step reaches back into the driver for any of these.
#pragma once

// How complaints and warnings are reported besides the console.
enum class MessageForm {
  Console,  // the console alone
  Gnu,      // also one "FILE:LINE: message" line each on standard error
};

struct RunOptions {
  bool check = false;     // compile everything, write, replace and delete nothing
  bool warnings = false;  // further warnings about mistakes passed over silently
  MessageForm messages = MessageForm::Console;
  bool quiet = false;     // no screen clearing, banner, headings or "Finished!"
  bool verbose = false;   // one line for each compiled file written and each stale one deleted
  bool strict = false;    // a complaint (or a warning with -W) makes the exit status 1
  bool upToDate = false;  // --up-to-date: a check that names each file a run would write or delete
  // Outside the bare run: a complaint about an unknown name names the closest
  // known one ("did you mean ReadReplyMsg?"), and a key line without a
  // command says so. The bare run's complaints stay as they always were.
  bool suggest = false;
};

struct RunContext {
  const char* homeDirectory = "";  // empty, or a DOS path ending in a backslash
  const char** texts = nullptr;    // the working text table (277 entries, the last null)
  RunOptions options;
};
