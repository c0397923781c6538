// Three random walks of 500 steps each: the running sums of normal
// draws, one curve per column.
rndseed 26;
steps = rndn(500, 3);
walks = cumsumc(steps);
plotXY(seqa(1, 1, 500), walks);
