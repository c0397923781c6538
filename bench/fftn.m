% fftn: the complex transform of 3^5 5^3 7 = 212625 points, the mean over 50
% calls after one that warms up.
reps = 50;
x = complex(rand(1, 212625), rand(1, 212625));
y = fft(x);
tic;
for i = 1:reps
  y = fft(x);
end
printf("fftn %.6f\n", toc / reps);
