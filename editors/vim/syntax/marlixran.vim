" Syntax of Velquist random sources (*.RAN): comment lines, the six item
" markers (- * # $ = +) of the lists, group headings (templates end their
" name with a colon), and assignments (NAME = names, or a { block }).
if exists('b:current_syntax')
  finish
endif
syn match marlixranHeading /^\s*[^;\-*#$=+ \t][^=]*$/
syn match marlixranTemplate /^\s*[^;\-*#$=+ \t][^=]*:[^=]*$/
syn match marlixranAssignment /^\s*[^;\-*#$=+ \t][^=]*=.*$/ contains=marlixranEquals,marlixranBrace
syn match marlixranEquals /=/ contained
syn match marlixranBrace /[{}]/
syn match marlixranMarker /^\s*\zs[-*#$=+]/
syn match marlixranComment /^\s*;.*$/
hi def link marlixranComment Comment
hi def link marlixranMarker Special
hi def link marlixranHeading Title
hi def link marlixranTemplate Type
hi def link marlixranAssignment Identifier
hi def link marlixranEquals Operator
hi def link marlixranBrace Delimiter
let b:current_syntax = 'marlixran'
