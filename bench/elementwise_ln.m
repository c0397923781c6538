% elementwise_ln: y = ln(x) over 10^7 doubles, the mean of ten
% evaluations after one that warms up.
n = 1e7;
reps = 10;
x = 0.5 * ones(n, 1);
y = log(x);
tic;
for i = 1:reps
  y = log(x);
end
printf("elementwise_ln %.6f\n", toc / reps);
