// Two areas stacked over one x axis: each column of y is drawn above the
// column before it.
x = seqa(0, 0.1, 64);
y = (1.2 + sin(x)) ~ (1.2 + cos(x));
plotArea(x, y);
