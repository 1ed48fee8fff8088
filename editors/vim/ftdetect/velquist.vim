" File types of the six kinds of Velquist sources, by extension in any case:
" charset tables (.CHS), escape tables (.ESC), language (.LNG), keyboard
" (.KEY), random (.RAN) and help (.HLP) sources of the Marlix editor.
autocmd BufNewFile,BufRead *.[cC][hH][sS] setfiletype marlixchs
autocmd BufNewFile,BufRead *.[eE][sS][cC] setfiletype marlixesc
autocmd BufNewFile,BufRead *.[lL][nN][gG] setfiletype marlixlng
autocmd BufNewFile,BufRead *.[kK][eE][yY] setfiletype marlixkey
autocmd BufNewFile,BufRead *.[rR][aA][nN] setfiletype marlixran
autocmd BufNewFile,BufRead *.[hH][lL][pP] setfiletype marlixhlp
