0
0
2
  Latin  
ABC
\d228
end ; comment
