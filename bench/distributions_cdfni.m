% distributions_cdfni: the normal quantile over 10^6 doubles (through
% the error functions of core Octave), the mean of 250 evaluations after
% one that warms up.
n = 1e6;
reps = 250;
x = repmat(0.37, n, 1);
y = -sqrt(2) * erfcinv(2 * x);
t0 = tic;
for i = 1:reps
  y = -sqrt(2) * erfcinv(2 * x);
end
printf("distributions_cdfni %.6f\n", toc(t0) / reps);
