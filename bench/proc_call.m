% proc_call: 3*10^7 calls of a function of two arguments.
1;
function r = add2(a, b)
  r = a + b;
end
n = 3e7;
s = 0;
tic;
for i = 1:n
  s = add2(s, i);
end
printf("proc_call %.6f\n", toc);
