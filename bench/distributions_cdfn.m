% distributions_cdfn: the normal distribution function over 10^6 doubles (through
% the error functions of core Octave), the mean of 250 evaluations after
% one that warms up.
n = 1e6;
reps = 250;
x = repmat(-1.3, n, 1);
y = 0.5 * erfc(-x / sqrt(2));
t0 = tic;
for i = 1:reps
  y = 0.5 * erfc(-x / sqrt(2));
end
printf("distributions_cdfn %.6f\n", toc(t0) / reps);
