-- SQL Server's date functions as the translated statements call them, meaning what the
-- SQLite functions in server/sql/SqliteFunctions.cpp mean and raising the same messages.
-- Date-times are timestamps without zone in the session's local time, to the millisecond;
-- results are declared plain timestamp, as a function's result type keeps no precision.

-- The full name of a date part, from SQL Server's names and abbreviations in any case.
-- The "C" collation keeps lower() to A-Z, as the part names are compared.
create or replace function qv_date_part(part text) returns text
language plpgsql immutable parallel safe as $$
begin
    case lower(part collate "C")
        when 'year', 'yy', 'yyyy' then return 'year';
        when 'month', 'mm', 'm' then return 'month';
        when 'day', 'dd', 'd' then return 'day';
        when 'hour', 'hh' then return 'hour';
        when 'minute', 'mi', 'n' then return 'minute';
        when 'second', 'ss', 's' then return 'second';
        else raise exception '%', '''' || coalesce(part, '') || ''' is not a recognized datepart option.';
    end case;
end $$;

-- Text read as a date-time: 'yyyy-MM-dd', '/' for '-', one-digit month and day, or 'yyyyMMdd',
-- then optionally ' ' or 'T' and 'HH:mm', ':ss', '.f' to '.fff', within blanks.
-- Text that is no date-time gives infinity rather than an error, so that the functions
-- still check the part and answer NULL for a NULL before they refuse it.
create or replace function qv_datetime(value text) returns timestamp
language plpgsql immutable strict parallel safe as $$
declare
    t text := btrim(value, ' ');
    f int[];
begin
    -- Only matched, not captured: PostgreSQL captures groups far more slowly.
    if t !~ '^[0-9]{4}(-[0-9]{1,2}-[0-9]{1,2}|/[0-9]{1,2}/[0-9]{1,2}|[0-9]{4})([ T][0-9]{1,2}:[0-9]{1,2}(:[0-9]{1,2}(\.[0-9]{1,3})?)?)?$' then
        return 'infinity';
    end if;
    if substr(t, 5, 1) between '0' and '9' then
        t := substr(t, 1, 4) || '-' || substr(t, 5, 2) || '-' || substr(t, 7);
    end if;
    -- year, month, day, hour, minute, second; the time's fields not written are 0
    f := string_to_array(translate(split_part(t, '.', 1), '/T :', '----'), '-')::int[] || array[0, 0, 0];
    if f[1] = 0 or f[2] not between 1 and 12 or f[4] > 23 or f[5] > 59 or f[6] > 59 then
        return 'infinity';
    end if;
    if f[3] = 0 or f[3] > extract(day from make_date(f[1], f[2], 1) + interval '1 month -1 day') then
        return 'infinity';
    end if;
    return make_timestamp(f[1], f[2], f[3], f[4], f[5], f[6])
           + rpad(split_part(t, '.', 2), 3, '0')::int * interval '1 ms';
end $$;

-- A date argument to the millisecond, or SQL Server's conversion error outside years 1 to 9999.
create or replace function qv_checked_datetime(value timestamp) returns timestamp
language plpgsql immutable strict parallel safe as $$
declare
    v timestamp := value::timestamp(3);
begin
    if v >= '0001-01-01' and v < '10000-01-01' then
        return v;
    end if;
    raise exception '%', 'Conversion failed when converting date and/or time from character string.';
end $$;

-- The part's boundaries passed since a fixed origin: datediff is the difference of two of
-- these. The epoch of a timestamp without zone counts every day as 86400 seconds.
create or replace function qv_boundaries(part text, value timestamp) returns bigint
language sql immutable parallel safe
return case part
    when 'year' then extract(year from value)
    when 'month' then extract(year from value) * 12 + extract(month from value)
    else floor(extract(epoch from value) /
               case part when 'day' then 86400 when 'hour' then 3600 when 'minute' then 60 else 1 end)
end;

-- SQL Server reads the clock once for a statement. A test that holds the server's clock
-- has the server set qv.clock on the connection.
create or replace function getdate() returns timestamp
language sql stable parallel safe
return coalesce(nullif(current_setting('qv.clock', true), '')::timestamp,
                date_trunc('milliseconds', statement_timestamp()::timestamp));

-- Local midnight this many days from today: the bounds of a day comparison written as a range.
create or replace function qv_day_start(days bigint) returns timestamp
language plpgsql stable parallel safe as $$
begin
    -- NULL counts as 0, as SQLite reads it as an integer.
    if coalesce(days, 0) between -2147483648 and 2147483647 then
        return dateadd('day', coalesce(days, 0), date_trunc('day', getdate()));
    end if;
    raise exception '%', 'Adding a value to a ''datetime'' column caused an overflow.';
end $$;

-- The number of part boundaries crossed from a to b, not the elapsed time.
create or replace function datediff(part text, a timestamp, b timestamp) returns integer
language plpgsql immutable parallel safe as $$
declare
    p text := qv_date_part(part);
    x timestamp;
    y timestamp;
    difference bigint;
begin
    if a is null or b is null then
        return null;
    end if;
    x := qv_checked_datetime(a);
    y := qv_checked_datetime(b);
    difference := qv_boundaries(p, y) - qv_boundaries(p, x);
    if difference not between -2147483648 and 2147483647 then
        raise exception '%', 'The datediff function resulted in an overflow. The number of dateparts separating '
            'two date/time instances is too large. Try to use datediff with a less precise datepart.';
    end if;
    return difference;
end $$;

-- Years and months move the calendar month, days and smaller add exact time.
create or replace function dateadd(part text, amount bigint, value timestamp) returns timestamp
language plpgsql immutable parallel safe as $$
declare
    p text := qv_date_part(part);
    v timestamp;
    months bigint;
    seconds bigint;
begin
    if amount is null or value is null then
        return null;
    end if;
    v := qv_checked_datetime(value);
    if amount not between -2147483648 and 2147483647 then
        raise exception '%', 'Arithmetic overflow error converting expression to data type int.';
    end if;
    if p in ('year', 'month') then
        months := amount * case p when 'year' then 12 else 1 end;
        if qv_boundaries('month', v) + months between qv_boundaries('month', '0001-01-01')
                                                   and qv_boundaries('month', '9999-12-01') then
            -- PostgreSQL too clamps the day to the end of a shorter month.
            return v + make_interval(months => months::int);
        end if;
    else
        seconds := amount * case p when 'day' then 86400 when 'hour' then 3600 when 'minute' then 60 else 1 end;
        if extract(epoch from v) + seconds >= extract(epoch from timestamp '0001-01-01')
                and extract(epoch from v) + seconds < extract(epoch from timestamp '10000-01-01') then
            return v + make_interval(secs => seconds);
        end if;
    end if;
    raise exception '%', 'Adding a value to a ''datetime'' column caused an overflow.';
end $$;

create or replace function datepart(part text, value timestamp) returns integer
language plpgsql immutable parallel safe as $$
declare
    p text := qv_date_part(part);
begin
    if value is null then
        return null;
    end if;
    return floor(date_part(p, qv_checked_datetime(value)));
end $$;

-- The same functions for dates given as text, and as numbers, read through their text as
-- SQLite reads them (20240510 is 'yyyyMMdd'). An untyped literal takes the text overload,
-- since PostgreSQL prefers text for it; a date converts implicitly to timestamp, while a
-- timestamp with time zone must be cast.
create or replace function datediff(part text, a timestamp, b text) returns integer
language sql immutable parallel safe return datediff(part, a, qv_datetime(b));
create or replace function datediff(part text, a timestamp, b bigint) returns integer
language sql immutable parallel safe return datediff(part, a, qv_datetime(b::text));
create or replace function datediff(part text, a text, b timestamp) returns integer
language sql immutable parallel safe return datediff(part, qv_datetime(a), b);
create or replace function datediff(part text, a text, b text) returns integer
language sql immutable parallel safe return datediff(part, qv_datetime(a), qv_datetime(b));
create or replace function datediff(part text, a text, b bigint) returns integer
language sql immutable parallel safe return datediff(part, qv_datetime(a), qv_datetime(b::text));
create or replace function datediff(part text, a bigint, b timestamp) returns integer
language sql immutable parallel safe return datediff(part, qv_datetime(a::text), b);
create or replace function datediff(part text, a bigint, b text) returns integer
language sql immutable parallel safe return datediff(part, qv_datetime(a::text), qv_datetime(b));
create or replace function datediff(part text, a bigint, b bigint) returns integer
language sql immutable parallel safe return datediff(part, qv_datetime(a::text), qv_datetime(b::text));

create or replace function dateadd(part text, amount bigint, value text) returns timestamp
language sql immutable parallel safe return dateadd(part, amount, qv_datetime(value));
create or replace function dateadd(part text, amount bigint, value bigint) returns timestamp
language sql immutable parallel safe return dateadd(part, amount, qv_datetime(value::text));

create or replace function datepart(part text, value text) returns integer
language sql immutable parallel safe return datepart(part, qv_datetime(value));
create or replace function datepart(part text, value bigint) returns integer
language sql immutable parallel safe return datepart(part, qv_datetime(value::text));
