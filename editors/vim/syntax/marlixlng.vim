" Syntax of Velquist language sources (MARLIX.LNG): comment lines, the
" language name that begins a definition line, its text (quoted or not),
" the escapes \n and \r, and the editor's % directives.
if exists('b:current_syntax')
  finish
endif
syn case ignore
syn match marlixlngComment /^\s*;.*$/
syn match marlixlngName /^\s*\zs[A-Za-z][A-Za-z0-9_]*/ nextgroup=marlixlngText skipwhite
syn match marlixlngText /.*$/ contained contains=marlixlngString,marlixlngEscape,marlixlngDirective
syn region marlixlngString start=/["']/ end=/["']\s*$/ contained oneline contains=marlixlngEscape,marlixlngDirective
syn match marlixlngEscape /\\[nr]/ contained
syn match marlixlngDirective /%[-+ #0]*\d*\%(\.\d*\)\=[hlL]\=[diuoxXcsfeEgGpn%]/ contained
hi def link marlixlngComment Comment
hi def link marlixlngName Identifier
hi def link marlixlngString String
hi def link marlixlngEscape SpecialChar
hi def link marlixlngDirective Special
let b:current_syntax = 'marlixlng'
