create table t(id integer primary key, name text, v real);
with recursive c(i) as (select 1 union all select i + 1 from c where i < 203)
insert into t select i, printf('row %03d %060d', i, i * 7919), i * 0.5 from c;
