% distributions_cdfbeta: the incomplete beta ratio I_x(2.5, 4) over 10^6
% points of (0, 1) (core Octave's betainc), the mean of 5 evaluations after
% one that warms up.
n = 1e6;
reps = 5;
x = rand(n, 1);
y = betainc(x, 2.5, 4);
t0 = tic;
for i = 1:reps
  y = betainc(x, 2.5, 4);
end
printf("distributions_cdfbeta %.6f\n", toc(t0) / reps);
