" Vim in Ex mode with the files of editors/vim on its runtime path: the file
" type and the syntax groups at chosen places of each kind's example, then
" :compiler velquist and :make on a faulty source, whose quickfix list must
" hold every line velquist -nWq --messages=gnu writes. Run by
" scripts/test-editors.sh (vim -Nu NONE -i NONE -es); the outcome is written
" to $VELQUIST_TEST_OUT ("ok", or the failures), and :cquit on a failure.
set nocompatible
let s:root = $VELQUIST_SOURCE_DIR
execute 'set runtimepath^=' . fnameescape(s:root . '/editors/vim')
filetype plugin on
syntax on
let s:failures = []

function! s:Expect(what, got, wanted) abort
  if a:got !=# a:wanted
    call add(s:failures, a:what . ': got ' . string(a:got) . ', wanted ' . string(a:wanted))
  endif
endfunction

" The syntax group at the first place where pattern matches in the buffer
" (the match's first character, or where \zs puts it).
function! s:GroupAt(pattern) abort
  call cursor(1, 1)
  let [line, column] = searchpos(a:pattern, 'cW')
  if line == 0
    return 'pattern not found: ' . a:pattern
  endif
  return synIDattr(synID(line, column, 1), 'name')
endfunction

let s:cases = {
  \ 'LATIN1.CHS': [['marlixchs', ''], ['^;', 'marlixchsComment'], ['\\d\d', 'marlixchsToken'], ['^END', 'marlixchsEnd']],
  \ 'GERMAN.ESC': [['marlixesc', ''], ['^;', 'marlixescComment'], ['\\d\d', 'marlixescToken'], ['^END', 'marlixescEnd']],
  \ 'MARLIX.LNG': [['marlixlng', ''], ['^;', 'marlixlngComment'], ['^ST_ImportFile', 'marlixlngName'], ['^WT_ImportWhichFile\s*\zs"', 'marlixlngString'], ['%s', 'marlixlngDirective']],
  \ 'MARLIX.KEY': [['marlixkey', ''], ['^;', 'marlixkeyComment'], ['^F1', 'marlixkeyKey'], ['^F1\s*\zsHelp', 'marlixkeyCommand'], ['^[^;]\S*\s\+\zsMacro\>', 'marlixkeyMacro'], ['Macro\s*\zs"', 'marlixkeyString']],
  \ 'MARLIX.RAN': [['marlixran', ''], ['^;', 'marlixranComment'], ['^Default:', 'marlixranTemplate'], ['^Quotes', 'marlixranHeading'], ['^-', 'marlixranMarker'], ['^Netmail = F', 'marlixranAssignment']],
  \ 'MARLIX.HLP': [['marlixhlp', ''], ['^Help screens', 'marlixhlpCommentary'], ['^\*B 1', 'marlixhlpStart'], ['^Cursor keys', 'marlixhlpBlock'], ['^\*E', 'marlixhlpEnd']],
  \ }
for [s:name, s:checks] in items(s:cases)
  execute 'edit ' . fnameescape(s:root . '/examples/' . s:name)
  call s:Expect(s:name . ' filetype', &filetype, s:checks[0][0])
  for [s:pattern, s:group] in s:checks[1:]
    call s:Expect(s:name . ' at ' . s:pattern, s:GroupAt(s:pattern), s:group)
  endfor
endfor

" :make on a faulty keyboard source: every gnu line in the quickfix list,
" warnings as such, with file and line.
let s:source = $VELQUIST_TEST_DIR . '/MARLIX.KEY'
execute 'edit ' . fnameescape(s:source)
call s:Expect('the keyboard source has its compiler', get(b:, 'current_compiler', get(g:, 'current_compiler', '')), 'velquist')
silent make!
let s:wanted = filter(readfile($VELQUIST_TEST_DIR . '/gnu.txt'), 'v:val =~# ":\\d\\+: "')
let s:entries = filter(getqflist(), 'v:val.valid')
call s:Expect('quickfix entries', len(s:entries), len(s:wanted))
for s:i in range(min([len(s:entries), len(s:wanted)]))
  let s:entry = s:entries[s:i]
  let s:line = matchstr(s:wanted[s:i], ':\zs\d\+\ze: ')
  call s:Expect('entry ' . s:i . ' line', s:entry.lnum, str2nr(s:line))
  call s:Expect('entry ' . s:i . ' file', fnamemodify(bufname(s:entry.bufnr), ':p'), fnamemodify(s:source, ':p'))
  let s:warning = s:wanted[s:i] =~# ': warning: '
  call s:Expect('entry ' . s:i . ' type', s:entry.type, s:warning ? 'w' : '')
  call s:Expect('entry ' . s:i . ' text', s:entry.text, substitute(s:wanted[s:i], '^.\{-}:\d\+: \%(warning: \)\=', '', ''))
endfor

call writefile(empty(s:failures) ? ['ok'] : s:failures, $VELQUIST_TEST_OUT)
if empty(s:failures)
  qall!
endif
cquit!
