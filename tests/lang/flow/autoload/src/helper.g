proc (1) = helper(x);
    retp(x + 1);
endp;
