% sort: the mean time of one sort of 10^7 uniform random numbers held in one
% column over five sorts of the same unsorted column, after one small sort.
reps = 5;
x = rand(1e7, 1);
% The script shares its name with the built-in sort, which it calls as such.
y = builtin("sort", rand(10, 1));
tic;
for i = 1:reps
  y = builtin("sort", x);
end
printf("sort %.6f\n", toc / reps);
