% scalar_loop: a counted loop of 10^8 passes accumulating s = s + i*0.5.
n = 1e8;
s = 0;
tic;
for i = 1:n
  s = s + i*0.5;
end
printf("scalar_loop %.6f\n", toc);
