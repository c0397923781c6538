% colreduce: the mean time of the column sums, means and standard deviations
% of one 10^6 x 10 random matrix, the three together, over five rounds after
% one small round.
reps = 5;
x = rand(1e6, 10);
w = rand(10, 10);
s = sum(w); m = mean(w); d = std(w);
tic;
for i = 1:reps
  s = sum(x);
  m = mean(x);
  d = std(x);
end
printf("colreduce %.6f\n", toc / reps);
