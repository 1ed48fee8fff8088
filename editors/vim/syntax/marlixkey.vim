" Syntax of Velquist keyboard sources (MARLIX.KEY): comment lines, the key
" word that begins a line (a name such as F1, #F1, @A or ^Home, or a code
" such as $3B00), the command after it, and a macro's items: quoted texts
" and names.
if exists('b:current_syntax')
  finish
endif
syn case ignore
syn match marlixkeyComment /^\s*;.*$/
syn match marlixkeyKey /^\s*\zs[^; \t]\S*/ nextgroup=marlixkeyMacro,marlixkeyCommand skipwhite
syn match marlixkeyCode /\$\x\+/ contained containedin=marlixkeyKey
syn match marlixkeyCommand /\S\+/ contained
syn match marlixkeyMacro /\<macro\>/ contained nextgroup=marlixkeyItems skipwhite
syn match marlixkeyItems /.*$/ contained contains=marlixkeyString,marlixkeyItem
syn region marlixkeyString start=/"/ end=/"\|$/ contained oneline
syn match marlixkeyItem /[^" \t]\+/ contained
hi def link marlixkeyComment Comment
hi def link marlixkeyKey Constant
hi def link marlixkeyCode Number
hi def link marlixkeyCommand Function
hi def link marlixkeyMacro Keyword
hi def link marlixkeyString String
hi def link marlixkeyItem Identifier
let b:current_syntax = 'marlixkey'
