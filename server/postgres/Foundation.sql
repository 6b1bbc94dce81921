-- What the desk's tables and the translated SQL stand on, before any table exists.
-- Every part may run again: servers sharing the database each make sure of it.

-- SQL Server's default text comparison: case-insensitive, accent-sensitive.
DO $$ BEGIN
    CREATE COLLATION mssql (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- BIT columns: compared with 0 and 1 as on SQL Server, read back as booleans.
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
