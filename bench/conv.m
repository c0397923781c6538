% conv: the full convolution of 10^6 by 10^3 elements, the mean over 5 calls
% after one that warms up.
reps = 5;
x = rand(1000000, 1); z = rand(1000, 1);
y = conv(x, z);
tic;
for i = 1:reps
  y = conv(x, z);
end
printf("conv %.6f\n", toc / reps);
