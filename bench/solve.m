% solve: the system a x = b for a random 2000 x 2000 a and one right-hand
% side, the mean of ten solves after one that warms the library up.
n = 2000;
reps = 10;
a = rand(n, n) + n * eye(n);
b = rand(n, 1);
x = a \ b;
tic;
for i = 1:reps
  x = a \ b;
end
t = toc;
printf("solve %.6f\n", t / reps);
% The same solve is the peer of bench/linsolve.ov (linsolve.m links here).
printf("linsolve %.6f\n", t / reps);
