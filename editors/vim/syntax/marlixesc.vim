" Syntax of Velquist escape tables (*.ESC): comment lines (a semicolon in the
" first column), comments behind a line's content (a semicolon from its
" third character on), the character tokens \d228, \xE4, \0 and \\, and
" END (in the first column).
if exists('b:current_syntax')
  finish
endif
syn match marlixescToken /\\d\s*[-+]\=\d*\|\\x\s*\x*/
syn match marlixescEscape /\\0\|\\\\/
syn case ignore
syn match marlixescEnd /^END\s*\%(;.*\)\=$/ contains=marlixescTrailingComment
syn match marlixescTrailingComment /\%>2c;.*$/
syn match marlixescComment /^;.*$/
hi def link marlixescComment Comment
hi def link marlixescTrailingComment Comment
hi def link marlixescToken Number
hi def link marlixescEscape SpecialChar
hi def link marlixescEnd Keyword
let b:current_syntax = 'marlixesc'
