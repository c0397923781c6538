% distributions_cdftc: Student's t upper tail over 10^6 points spread over
% [-5, 5] with 7.5 degrees of freedom, through core Octave's betainc
% (P(T > t) = I_w(df/2, 1/2) / 2 with w = df / (df + t^2) for t > 0), the
% mean of 5 evaluations after one that warms up.
n = 1e6;
reps = 5;
df = 7.5;
x = rand(n, 1) * 10 - 5;
tail = @(t) (t > 0) .* (0.5 * betainc(df ./ (df + t .^ 2), df / 2, 0.5)) + ...
            (t <= 0) .* (1 - 0.5 * betainc(df ./ (df + t .^ 2), df / 2, 0.5));
y = tail(x);
t0 = tic;
for i = 1:reps
  y = tail(x);
end
printf("distributions_cdftc %.6f\n", toc(t0) / reps);
