; only three header lines
7
-3
-1
