" Syntax of Velquist charset tables (*.CHS): comment lines (a semicolon in the
" first column), comments behind a line's content (a semicolon from its
" third character on), the character tokens \d228, \xE4, \0 and \\, and
" END (alone on its line).
if exists('b:current_syntax')
  finish
endif
syn match marlixchsToken /\\d\s*[-+]\=\d*\|\\x\s*\x*/
syn match marlixchsEscape /\\0\|\\\\/
syn case ignore
syn match marlixchsEnd /^\s*END\s*\%(;.*\)\=$/ contains=marlixchsTrailingComment
syn match marlixchsTrailingComment /\%>2c;.*$/
syn match marlixchsComment /^;.*$/
hi def link marlixchsComment Comment
hi def link marlixchsTrailingComment Comment
hi def link marlixchsToken Number
hi def link marlixchsEscape SpecialChar
hi def link marlixchsEnd Keyword
let b:current_syntax = 'marlixchs'
