create table t(a integer);
insert into t values (1), (2), (3), (4), (5);
