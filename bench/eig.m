% eig: the eigenvalues of a symmetric 1000 x 1000 matrix x + x', the whole
% of ten calls after one that warms the library up.
n = 1000;
reps = 10;
x = rand(n, n);
a = x + x';
v = eig(a);
tic;
for i = 1:reps
  v = eig(a);
end
printf("eig %.6f\n", toc);
