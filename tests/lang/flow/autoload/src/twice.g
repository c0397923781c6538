// twice calls a procedure that lives in a file of its own.
proc (1) = twice(x);
    retp(helper(x) * 2);
endp;
