// A file may define more than the procedure it is named after.
proc (2) = pair(x);
    retp(x, pairsum(x, x));
endp;

proc (1) = pairsum(a, b);
    retp(a + b);
endp;
