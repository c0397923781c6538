% rndu: the mean time of one rand(5000, 5000) of uniform numbers on [0, 1)
% over three draws, after one small draw.
reps = 3;
x = rand(10, 10);
tic;
for i = 1:reps
  x = rand(5000, 5000);
end
printf("rndu %.6f\n", toc / reps);
