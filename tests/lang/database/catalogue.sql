create table people(id integer primary key, name text, born real);
create table places(code text, label text);
create view grown as select name from people where born < 2000;
insert into people(name, born) values('Ada', 1815), ('Linus', 1969), ('Mia', 2011);
