1
2
1
Name A
Name B
abc
abcd
a b c
\x41\x42
\0
\d1
x\d1
x \d256
x \d-1
x \x141
x \d 65
\q
q\
;x
  ;indented
 ;one blank
END
