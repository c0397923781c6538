// A bar for each region, labelled with its name.
regions = "North" $| "East" $| "South" $| "West";
sales = 12 | 7 | 15 | 9;
plotBar(regions, sales);
