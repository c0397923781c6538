% matmul: the mean time of one product of two 2000 x 2000 real matrices
% over twenty products, after one product that warms the library up.
reps = 20;
x = rand(2000, 2000);
y = rand(2000, 2000);
z = x * y;
tic;
for i = 1:reps
  z = x * y;
end
printf("matmul %.6f\n", toc / reps);
