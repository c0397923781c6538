create table people(id integer primary key, name text);
create table "geo.points"(fid integer primary key, x real, y real);
create table "odd (1).v2.x"(k text);
create table "say ""hi"""(a, b, c);
create view "geo.view" as select fid, y from "geo.points";
