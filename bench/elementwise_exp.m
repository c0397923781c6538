% elementwise_exp: y = exp(x) over 10^7 doubles, the mean of ten
% evaluations after one that warms up.
n = 1e7;
reps = 10;
x = 0.5 * ones(n, 1);
y = exp(x);
tic;
for i = 1:reps
  y = exp(x);
end
printf("elementwise_exp %.6f\n", toc / reps);
