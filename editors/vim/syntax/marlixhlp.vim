" Syntax of Velquist help sources (MARLIX.HLP): the start line of a block
" (*B number, title), its end line (*E), the block's text, and the
" commentary between blocks, which does not reach the compiled file.
if exists('b:current_syntax')
  finish
endif
syn match marlixhlpCommentary /^.*$/
syn region marlixhlpBlock matchgroup=marlixhlpStart start=/^\*[bB] .*$/ matchgroup=marlixhlpEnd end=/^\*[eE].*$/ contains=marlixhlpNextStart
syn match marlixhlpNextStart /^\*[bB] .*$/ contained
syn sync fromstart
hi def link marlixhlpCommentary Comment
hi def link marlixhlpStart Title
hi def link marlixhlpNextStart Title
hi def link marlixhlpEnd Statement
let b:current_syntax = 'marlixhlp'
