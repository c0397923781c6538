create table t(id integer primary key, name text);
with recursive c(i) as (select 1 union all select i + 1 from c where i < 300)
insert into t select i, printf('name %03d %040d', i, i) from c;
