% fft2: the 2-D complex transform of a 1024 x 1024 matrix, the mean over 10
% calls after one that warms up.
reps = 10;
x = complex(rand(1024, 1024), rand(1024, 1024));
y = fft2(x);
tic;
for i = 1:reps
  y = fft2(x);
end
printf("fft2 %.6f\n", toc / reps);
