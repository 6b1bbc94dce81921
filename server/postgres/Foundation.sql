-- What the desk's tables and the translated SQL stand on, before any table exists.
-- Every part may run again: servers sharing the database each make sure of it.

-- SQL Server's default text comparison: case-insensitive, accent-sensitive.
DO $$ BEGIN
    CREATE COLLATION mssql (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- BIT columns: compared with 0 and 1 as on SQL Server, read back as booleans (the
-- server knows its columns by this domain).
DO $$ BEGIN
    CREATE DOMAIN qv_bit AS smallint CHECK (VALUE IN (0, 1));
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- The operator the calling session acts for, set by the server on its connection;
-- NULL for the server's own statements.
CREATE OR REPLACE FUNCTION qv_caller_account() RETURNS text LANGUAGE sql STABLE
    AS $$ SELECT nullif(current_setting('qv.caller_account', true), '') $$;
CREATE OR REPLACE FUNCTION qv_caller_name() RETURNS text LANGUAGE sql STABLE
    AS $$ SELECT nullif(current_setting('qv.caller_name', true), '') $$;

-- Text columns: SQL Server's comparison (case and trailing blanks ignored) is bpchar's
-- with the collation above. A width is a domain of its own, qv_text_<width>, so that
-- reading a column tells its width; qv_text has none. Each column is held to its width
-- by a check of its own, whose name tells a refusal the table and column.
DO $$ BEGIN
    CREATE DOMAIN qv_text AS bpchar COLLATE mssql;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

CREATE OR REPLACE FUNCTION qv_ensure_text_domain(width integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('CREATE DOMAIN %I AS bpchar COLLATE mssql', 'qv_text_' || width);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;
