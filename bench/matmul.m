% matmul: the mean time of one product of two 1000 x 1000 real matrices
% over ten products, after one product that warms the library up.
reps = 10;
x = rand(1000, 1000);
y = rand(1000, 1000);
z = x * y;
tic;
for i = 1:reps
  z = x * y;
end
printf("matmul %.6f\n", toc / reps);
