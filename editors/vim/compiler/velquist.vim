" :compiler velquist: :make checks the current source with Velquist and
" fills the quickfix list with its complaints and warnings, from the lines
" of --messages=gnu on standard error ("FILE:LINE: message", a warning's
" message beginning with "warning: "), and with its failures ("velquist:
" message"). Nothing is written: the source is only checked.
if exists('current_compiler')
  finish
endif
let current_compiler = 'velquist'
if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif
let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=velquist\ -nWq\ --messages=gnu\ %:S
CompilerSet errorformat=%f:%l:\ %tarning:\ %m,%f:%l:\ %m,%f:\ %tarning:\ %m,velquist:\ %m,%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
