% rndn: the mean time of one randn(5000, 5000) of standard normal numbers (Orvik and R by inversion)
% over three draws, after one small draw.
reps = 3;
x = randn(10, 10);
tic;
for i = 1:reps
  x = randn(5000, 5000);
end
printf("rndn %.6f\n", toc / reps);
