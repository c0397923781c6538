% fft: the complex transform of 2^20 points, the mean over 10 calls after
% one that warms up.
reps = 10;
x = complex(rand(1, 1048576), rand(1, 1048576));
y = fft(x);
tic;
for i = 1:reps
  y = fft(x);
end
printf("fft %.6f\n", toc / reps);
