; LATIN1.CHS - an example charset source.
; Spells some characters of the upper half of the PC character set in
; plain letters (the mappings are made up, to show the language).
;
; Header: two numbers kept for the editor, the range mode (1: the table
; lines start at entry 0; any other value: at entry 128), the name of the
; source set and the name of the target set.
1
0
2
IBMPC
LATIN-1
;
; One line per entry, from entry 128 on: up to three characters each.
C           ; 128
ue          ; 129
e           ; 130
\x61        ; 131, a written in hexadecimal
\d97 e      ; 132, a and e, the first written in decimal
a           ; 133
aa          ; 134
c           ; 135
\0          ; 136, no character at all
e e         ; 137, white space between characters is skipped
\\          ; 138, a backslash
END
