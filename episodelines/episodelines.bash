# Bash completion for episodelines.                              -*- shell-script -*-
#
# Installed as share/bash-completion/completions/episodelines, where bash-completion
# loads it the first time the command is completed; it also works sourced by hand.
#
# The names, the options, the boxes and the marker tables are asked of the program
# being completed (--list, --help, --markers) at each completion, so that they are
# always those of the version installed.

# The program's answer to one of its listing options, or nothing when it cannot run.
_episodelines_ask()
{
    "$_episodelines_program" "$@" 2>/dev/null </dev/null
}

# The first field of each line of a listing: the names, or the marker table names.
_episodelines_first_fields()
{
    local line
    while IFS=$'\t' read -r line _; do
        [[ -n $line ]] && printf '%s\n' "$line"
    done < <(_episodelines_ask "$@")
}

# The box roles of one command ("lines=Text3 count=Text2" in --list), or of every
# command when no name is given.
_episodelines_roles()
{
    local name=$1 line field word
    while IFS= read -r line; do
        IFS=$'\t' read -r -a field <<<"$line"
        [[ -z $name || ${field[0]} == "$name" ]] || continue
        for word in ${field[3]-}; do
            printf '%s\n' "${word%%=*}"
        done
    done < <(_episodelines_ask --list)
}

# Fills _episodelines_flags (every option spelling) and _episodelines_valued (the
# options that take a value, each followed by its value's name) from --help.
_episodelines_read_options()
{
    _episodelines_flags=()
    _episodelines_valued=()
    local line re='^  (-([[:alnum:]]), )?(--[[:alnum:]][[:alnum:]-]*)( <([^>]+)>)?'
    while IFS= read -r line; do
        [[ $line =~ $re ]] || continue
        local short=${BASH_REMATCH[2]:+-${BASH_REMATCH[2]}} long=${BASH_REMATCH[3]} value=${BASH_REMATCH[5]}
        _episodelines_flags+=("$long" ${short:+"$short"})
        if [[ -n $value ]]; then
            _episodelines_valued+=("$long" "$value")
            [[ -n $short ]] && _episodelines_valued+=("$short" "$value")
        fi
    done < <(_episodelines_ask --help)
}

# The name of the value OPTION takes, or nothing when it takes none.
_episodelines_value_name()
{
    local i
    for ((i = 0; i < ${#_episodelines_valued[@]}; i += 2)); do
        if [[ ${_episodelines_valued[i]} == "$1" ]]; then
            printf '%s' "${_episodelines_valued[i + 1]}"
            return 0
        fi
    done
    return 1
}

_episodelines()
{
    COMPREPLY=()
    local _episodelines_program=${COMP_WORDS[0]}
    [[ $_episodelines_program == '~/'* ]] && _episodelines_program=$HOME/${_episodelines_program#'~/'}
    type -P -- "$_episodelines_program" >/dev/null || _episodelines_program=episodelines

    local -a _episodelines_flags _episodelines_valued
    _episodelines_read_options

    # Bash breaks words at "=" and ":" as well, so "--box=re" comes as "--box" "=" "re"
    # and an address as "http" ":" "//…". Glue them back into the words the program
    # gets; CWORD is the glued word under the cursor.
    local -a words=()
    local cword=0 glue= j w
    for ((j = 0; j < ${#COMP_WORDS[@]}; j++)); do
        w=${COMP_WORDS[j]}
        if ((j > 1)) && [[ $w =~ ^[=:]+$ ]]; then
            words[${#words[@]} - 1]+=$w
            glue=1
        elif [[ -n $glue ]]; then
            words[${#words[@]} - 1]+=$w
            glue=
        else
            words+=("$w")
        fi
        ((j == COMP_CWORD)) && cword=$((${#words[@]} - 1))
    done
    local cur=${words[cword]}

    # The words before the cursor: the command's name, whether --markers was given,
    # and whether the word under the cursor is an option's value.
    local name= markers= option= positional_only= i=1 word
    while ((i < cword)); do
        word=${words[i]}
        if [[ -n $positional_only || $word != -* ]]; then
            [[ -z $name ]] && name=$word
        elif [[ $word == -- ]]; then
            positional_only=1
        elif [[ $word == --markers ]]; then
            markers=1
        elif [[ $word != *=* ]] && _episodelines_value_name "$word" >/dev/null; then
            # Its value is the next word.
            if ((i + 1 == cword)); then
                option=$word
            fi
            ((i++))
        fi
        ((i++))
    done
    # The value glued to its option: only the part after "=" is the word bash completes.
    if [[ -z $option && -z $positional_only && $cur == -*=* ]]; then
        option=${cur%%=*}
        cur=${cur#*=}
        _episodelines_value_name "$option" >/dev/null || return 0
    fi

    if [[ -n $option ]]; then
        case $option in
            --box)
                mapfile -t COMPREPLY < <(compgen -W "$(_episodelines_roles "$name" | sort -u)" -- "$cur")
                ;;
            --format)
                mapfile -t COMPREPLY < <(compgen -W 'text jsonl' -- "$cur")
                ;;
            *)
                case $(_episodelines_value_name "$option") in
                    *FILE)
                        compopt -o filenames 2>/dev/null
                        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                        ;;
                    *DIR)
                        compopt -o filenames 2>/dev/null
                        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
                        ;;
                esac
                ;;
        esac
        return 0
    fi

    if [[ -z $positional_only && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${_episodelines_flags[*]}" -- "$cur")
        return 0
    fi
    # After the name comes an address, which is the user's to type.
    [[ -n $name ]] && return 0
    if [[ -n $markers ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_episodelines_first_fields --markers)" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W "$(_episodelines_first_fields --list)" -- "$cur")
    fi
    return 0
}

complete -F _episodelines episodelines
