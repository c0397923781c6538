% elementwise_sqrt: y = sqrt(x) over 10^7 doubles, the mean of ten
% evaluations after one that warms up.
n = 1e7;
reps = 10;
x = 0.5 * ones(n, 1);
y = sqrt(x);
tic;
for i = 1:reps
  y = sqrt(x);
end
printf("elementwise_sqrt %.6f\n", toc / reps);
